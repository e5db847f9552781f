#pragma once

// A 4 x 4 matrix of sixteen values; element (row r, column c) is M[r * 4 + c]. A new matrix
// is the identity.

#include <cmath>

namespace eng {
namespace core {

template <class T>
class CMatrix4 {
public:
    CMatrix4()
    {
        for (int i = 0; i < 16; ++i)
            M[i] = (i % 5 == 0) ? T(1) : T(0);
    }

    T& operator[](unsigned int index) { return M[index]; }
    const T& operator[](unsigned int index) const { return M[index]; }

    // Element i * 4 + j of the product is the sum over k of this[k * 4 + j] * b[i * 4 + k].
    CMatrix4 operator*(const CMatrix4& b) const
    {
        CMatrix4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                T sum = T(0);
                for (int k = 0; k < 4; ++k)
                    sum += M[k * 4 + j] * b.M[i * 4 + k];
                r.M[i * 4 + j] = sum;
            }
        return r;
    }

    bool operator==(const CMatrix4& other) const
    {
        for (int i = 0; i < 16; ++i)
            if (M[i] != other.M[i])
                return false;
        return true;
    }
    bool operator!=(const CMatrix4& other) const { return !(*this == other); }

    // Writes the inverse into out and returns true; returns false and leaves out alone when
    // the determinant is at most 0.000001 in magnitude. out must not be this matrix.
    bool getInverse(CMatrix4& out) const
    {
        const T d = determinant();
        if (std::fabs(d) <= T(0.000001))
            return false;
        const T inv = T(1) / d;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                const T minor = minor3(c, r);
                out.M[r * 4 + c] = inv * (((c + r) & 1) ? -minor : minor);
            }
        return true;
    }

    T M[16];

private:
    T m(int r, int c) const { return M[r * 4 + c]; }

    T determinant() const
    {
        return (m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0)) * (m(2, 2) * m(3, 3) - m(2, 3) * m(3, 2))
             - (m(0, 0) * m(1, 2) - m(0, 2) * m(1, 0)) * (m(2, 1) * m(3, 3) - m(2, 3) * m(3, 1))
             + (m(0, 0) * m(1, 3) - m(0, 3) * m(1, 0)) * (m(2, 1) * m(3, 2) - m(2, 2) * m(3, 1))
             + (m(0, 1) * m(1, 2) - m(0, 2) * m(1, 1)) * (m(2, 0) * m(3, 3) - m(2, 3) * m(3, 0))
             - (m(0, 1) * m(1, 3) - m(0, 3) * m(1, 1)) * (m(2, 0) * m(3, 2) - m(2, 2) * m(3, 0))
             + (m(0, 2) * m(1, 3) - m(0, 3) * m(1, 2)) * (m(2, 0) * m(3, 1) - m(2, 1) * m(3, 0));
    }

    // Determinant of the 3 x 3 matrix left after removing row skipRow and column skipCol.
    T minor3(int skipRow, int skipCol) const
    {
        T a[3][3];
        for (int r = 0, ri = 0; r < 4; ++r) {
            if (r == skipRow)
                continue;
            for (int c = 0, ci = 0; c < 4; ++c) {
                if (c == skipCol)
                    continue;
                a[ri][ci++] = m(r, c);
            }
            ++ri;
        }
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0])
             + a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    }
};

} // namespace core
} // namespace eng
