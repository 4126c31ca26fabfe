// The Math object: constants, the one-argument functions over the C
// library's maths, max and min, pow's special cases, round in 32-bit
// integers and random from the runtime's shared generator.
#pragma once

class QVObjectBase;

void JS_InitMath(QVObjectBase* global);
/// Math.round's value: ties to even, outside the signed 32-bit range (NaN
/// and the infinities included) -2147483648.
double JS_MathRound(double v);
/// Math.pow with the special cases of the language.
double JS_MathPow(double x, double y);
