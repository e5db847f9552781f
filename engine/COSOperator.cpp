/*
 * Hands out the stored system text as a pointer into its own string; copying ignores its argument,
 * pasting yields null.
 */
#include "engine/COSOperator.h"

namespace eng {

COSOperator::COSOperator(const char* osVersion)
{
    OperatingSystem = osVersion;
}

const wchar_t* COSOperator::getOperationSystemVersion() const
{
    return OperatingSystem.c_str();
}

void COSOperator::copyToClipboard(const char*) const {}

const char* COSOperator::getTextFromClipboard() const
{
    return nullptr;
}

} // namespace eng
