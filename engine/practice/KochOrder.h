// Koch lessons: the order in which a learner adds characters, and the characters of each lesson.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vossik {

// LCWO's order, the usual default, and the CWops order.
inline constexpr std::u16string_view LcwoKochOrder = u"KMURESNAPTLWI.JZ=FOY,VG5/Q92H38B?47C1D60X";
inline constexpr std::u16string_view CwopsKochOrder = u"TEANOIS14RHDL25UCMW36?FYPG79/BVKJ80=XQZ";

// The order a user names: "lcwo" or "cwops" (any letter case), or the characters themselves, each once and
// each with a Morse code, at least two of them; letters come back in capitals. Throws EArgumentException
// with a finished message otherwise.
std::u16string KochOrder(std::u16string_view NameOrCharacters);

// Lesson N of an order: its first N characters, N from 2 to the order's length.
std::u16string KochLesson(std::u16string_view Order, std::int32_t Lesson);

} // namespace vossik
