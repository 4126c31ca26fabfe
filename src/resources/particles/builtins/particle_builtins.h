// The "Particle.." family of built-ins.
#pragma once

/// Registers the 61 particle built-ins in their fixed order.
void Function_Particle_Init();
