/*
 * Copies a skin's constant tables into its arrays and then serves single entries by enum index.
 * Each getter and setter compares the index with the enum's count before touching its array, so a
 * stray index neither reads nor writes beyond it.
 */
#include "engine/gui/SGUISkinTable.h"

namespace eng {
namespace gui {

// The parameters are references to whole arrays, so an array of another length does not compile
// and the three loops need no length checks.
void SGUISkinTable::fill(const u32 (&colorValues)[EGDC_COUNT], const s32 (&sizeValues)[EGDS_COUNT],
                         const wchar_t* const (&textValues)[EGDT_COUNT])
{
    for (u32 i = 0; i < EGDC_COUNT; ++i)
        colors[i] = video::SColor(colorValues[i]);
    for (u32 i = 0; i < EGDS_COUNT; ++i)
        sizes[i] = sizeValues[i];
    for (u32 i = 0; i < EGDT_COUNT; ++i)
        texts[i] = textValues[i];
}

video::SColor SGUISkinTable::getColor(EGUI_DEFAULT_COLOR which) const
{
    return which < EGDC_COUNT ? colors[which] : video::SColor(0);
}

void SGUISkinTable::setColor(EGUI_DEFAULT_COLOR which, video::SColor color)
{
    if (which < EGDC_COUNT)
        colors[which] = color;
}

s32 SGUISkinTable::getSize(EGUI_DEFAULT_SIZE which) const
{
    return which < EGDS_COUNT ? sizes[which] : 0;
}

void SGUISkinTable::setSize(EGUI_DEFAULT_SIZE which, s32 size)
{
    if (which < EGDS_COUNT)
        sizes[which] = size;
}

const wchar_t* SGUISkinTable::getText(EGUI_DEFAULT_TEXT which) const
{
    return which < EGDT_COUNT ? texts[which].c_str() : L"";
}

void SGUISkinTable::setText(EGUI_DEFAULT_TEXT which, const wchar_t* text)
{
    if (which < EGDT_COUNT)
        texts[which] = text ? text : L"";
}

} // namespace gui
} // namespace eng
