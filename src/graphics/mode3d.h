// 3D mode, the 2D depth, the script projections, world transforms and the
// world-transform stack.
#pragma once

#include "core/vector_matrix.h"

bool GR_3D_IsEnabled();
bool GR_3D_SetEnabled(bool on);
void GR_3D_SetDepth(float z);
float GR_3D_GetDepth();
void GR_3D_SetProjectionLookAt(float fx, float fy, float fz, float tx, float ty, float tz, float ux, float uy, float uz);
void GR_3D_SetProjectionExt(float fx, float fy, float fz, float tx, float ty, float tz, float ux, float uy, float uz,
                            float angle, float aspect, float znear, float zfar);
void GR_3D_SetProjectionOrtho(float x, float y, float w, float h, float angle);
void GR_3D_SetProjectionPerspective(float x, float y, float w, float h, float angle);

void GR_3D_TransformSetIdentity();
void GR_3D_TransformSetTranslation(float x, float y, float z);
void GR_3D_TransformAddTranslation(float x, float y, float z);
void GR_3D_TransformSetScaling(float x, float y, float z);
void GR_3D_TransformAddScaling(float x, float y, float z);
void GR_3D_TransformSetRotationX(float angle);
void GR_3D_TransformAddRotationX(float angle);
void GR_3D_TransformSetRotationY(float angle);
void GR_3D_TransformAddRotationY(float angle);
void GR_3D_TransformSetRotationZ(float angle);
void GR_3D_TransformAddRotationZ(float angle);
void GR_3D_TransformSetRotationAxis(float x, float y, float z, float angle);
void GR_3D_TransformAddRotationAxis(float x, float y, float z, float angle);

void GR_3D_TransformStackClear();
bool GR_3D_TransformStackEmpty();
bool GR_3D_TransformStackPush();
bool GR_3D_TransformStackPop();
bool GR_3D_TransformStackTop();
bool GR_3D_TransformStackDiscard();
/// (x, y, z, 1) times the world matrix, in place (no division by w).
void GR_3D_TransformVertex(float* x, float* y, float* z);
void GR_3D_SetScriptOrtho(bool on);
bool GR_3D_GetScriptOrtho();

/// Resets 3D mode and the 2D depth (game end).
void GR_3D_Reset();
