// The six stored matrix values of vector fills and display objects.
#include "resources/vector/vector_data.h"

Matrix VectorMatrix_FromSix(const float six[6])
{
    // Stored as a, c, tx, b, d, ty.
    Matrix t{};
    t.m[0][0] = six[0];
    t.m[1][0] = six[1];
    t.m[3][0] = six[2];
    t.m[0][1] = six[3];
    t.m[1][1] = six[4];
    t.m[3][1] = six[5];
    t.m[2][2] = t.m[3][3] = 1.0f;
    return t;
}

VectorPoint VectorMatrix_Apply(const Matrix& t, float x, float y)
{
    return {t.m[0][0] * x + t.m[1][0] * y + t.m[3][0], t.m[0][1] * x + t.m[1][1] * y + t.m[3][1]};
}
