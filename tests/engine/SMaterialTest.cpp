/*
 * Pins what a fresh material holds and who owns a layer's texture matrix. Copies must never share
 * a matrix, which is checked by comparing addresses and by changing the source after the copy.
 */
#include "engine/SMaterial.h"

#include <gtest/gtest.h>

namespace {

using eng::core::CMatrix4;
using eng::video::SMaterial;
using eng::video::SMaterialLayer;

TEST(SMaterialTest, Defaults)
{
    SMaterial m;
    for (const SMaterialLayer& layer : m.TextureLayer) {
        EXPECT_EQ(layer.Texture, nullptr);
        EXPECT_EQ(layer.TextureWrap, 0);
        EXPECT_TRUE(layer.getBilinear());
        EXPECT_FALSE(layer.getTrilinear());
        EXPECT_EQ(layer.Extra[0], 0);
        EXPECT_EQ(layer.Extra[1], 0);
        EXPECT_FALSE(layer.hasTextureMatrix());
    }
    SMaterialLayer l;
    // U takes the low four bits and V the high four: 3 + 12 * 16 = 0xC3.
    l.setWrap(3, 12);
    EXPECT_EQ(l.TextureWrap, 0xC3);
    EXPECT_EQ(l.getWrapU(), 3);
    EXPECT_EQ(l.getWrapV(), 12);
    // The two filters are separate bits, so clearing bilinear leaves trilinear set.
    l.setTrilinear(true);
    l.setBilinear(false);
    EXPECT_EQ(l.Filter, 2);
}

TEST(SMaterialTest, CopiesOwnTheirMatrix)
{
    SMaterial a;
    CMatrix4<float> scale;
    scale[0] = 2;
    a.TextureLayer[1].setTextureMatrix(scale);

    SMaterial b(a); // copy gets storage of its own
    ASSERT_TRUE(b.TextureLayer[1].hasTextureMatrix());
    EXPECT_NE(b.TextureLayer[1].findTextureMatrix(), a.TextureLayer[1].findTextureMatrix());
    EXPECT_EQ(b.TextureLayer[1].getTextureMatrix(), scale);
    // A shared block would let this write show through b.
    a.TextureLayer[1].getTextureMatrix()[0] = 5;
    EXPECT_EQ(b.TextureLayer[1].getTextureMatrix()[0], 2.0f);

    // The address tells a reused block from one freed and allocated again.
    const CMatrix4<float>* kept = b.TextureLayer[1].findTextureMatrix();
    b = a; // target keeps its block and takes the values
    EXPECT_EQ(b.TextureLayer[1].findTextureMatrix(), kept);
    EXPECT_EQ(b.TextureLayer[1].getTextureMatrix()[0], 5.0f);

    b = SMaterial(); // a source without a matrix frees the target's
    EXPECT_FALSE(b.TextureLayer[1].hasTextureMatrix());
    EXPECT_EQ(SMaterialLayer().getTextureMatrix(), CMatrix4<float>()); // made on demand as the identity
}

} // namespace
