#pragma once

// The kinds of video driver. Only the null driver and the OpenGL driver are built; the values
// 1 to 4 name drivers this system does not have.

namespace eng {
namespace video {

enum E_DRIVER_TYPE {
    DT_NULL = 0,
    DT_OPENGL = 5,
};

} // namespace video
} // namespace eng
