#include "engine/gui/IGUIFontFactory.h"

namespace eng {
namespace gui {

IGUIFont* IGUIFontFactory::DefaultFont = nullptr;

} // namespace gui
} // namespace eng
