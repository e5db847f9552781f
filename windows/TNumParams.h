#pragma once

// What the number prompt asks for: the range it accepts, the value it starts with and its text.

#include "QVLib/qvstring.h"

#include <cstdint>

struct TNumParams {
    uint32_t m_Minimum = 0;
    uint32_t m_Maximum = 0;
    uint32_t m_Initial = 0;
    qvstring m_Prompt;
};
