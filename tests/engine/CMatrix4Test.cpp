#include "engine/CMatrix4.h"

#include <gtest/gtest.h>

namespace {

typedef eng::core::CMatrix4<float> M4;

M4 diag(float a, float b, float c, float d)
{
    M4 m;
    m[0] = a;
    m[5] = b;
    m[10] = c;
    m[15] = d;
    return m;
}

TEST(CMatrix4Test, IdentityAndProductOrder)
{
    M4 id;
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(id[i], (i % 5 == 0) ? 1.0f : 0.0f);

    // A translation in the last row (row-vector convention) composes with a scale.
    M4 a, b;
    a[12] = 3; // a: translate x by 3
    b[0] = 2;  // b: scale x by 2
    M4 p = a * b;
    // element i*4+j = sum_k a[k*4+j] * b[i*4+k]
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a[k * 4 + j] * b[i * 4 + k];
            EXPECT_EQ(p[i * 4 + j], s) << i << "," << j;
        }
    EXPECT_EQ(p[0], 2.0f);
    EXPECT_EQ(p[12], 3.0f);
    EXPECT_EQ(id * a, a);
}

TEST(CMatrix4Test, Inverse)
{
    M4 out;
    ASSERT_TRUE(M4().getInverse(out));
    EXPECT_EQ(out, M4());

    ASSERT_TRUE(diag(2, 2, 2, 2).getInverse(out));
    EXPECT_EQ(out, diag(0.5f, 0.5f, 0.5f, 0.5f));

    M4 untouched = diag(7, 7, 7, 7);
    out = untouched;
    EXPECT_FALSE(diag(0.0000005f, 1, 1, 1).getInverse(out));
    EXPECT_EQ(out, untouched);

    // A general matrix times its inverse gives the identity.
    M4 g;
    const float v[16] = {2, 1, 0, 0, 0, 3, 1, 0, 1, 0, 4, 0, 5, 6, 7, 1};
    for (unsigned i = 0; i < 16; ++i)
        g[i] = v[i];
    ASSERT_TRUE(g.getInverse(out));
    M4 prod = g * out;
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_NEAR(prod[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-5f) << i;
}

} // namespace
