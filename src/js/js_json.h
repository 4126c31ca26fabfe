// The JSON object: parse through json-c's tokener into plain objects (null
// members dropped, arrays as 0, booleans as 1 and 0) and stringify of one
// object's own enumerable members through the runtime's JSON text writer.
#pragma once

class QVObjectBase;

void JS_InitJSON(QVObjectBase* global);
