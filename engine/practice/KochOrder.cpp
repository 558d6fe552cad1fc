// Koch orders by name or as characters, checked, and the lessons they make.
#include "KochOrder.h"

#include "EngineError.h"
#include "MorseSequence.h"
#include "PracticeCharacters.h"

namespace vossik {

// Names are matched on the capital form, so "lcwo" and "LCWO" choose the same order; any other
// text is taken as the order itself.
std::u16string KochOrder(std::u16string_view NameOrCharacters)
{
    const std::u16string Name = CapitalCharacters(NameOrCharacters);
    if (Name == u"LCWO")
        return std::u16string(LcwoKochOrder);
    if (Name == u"CWOPS")
        return std::u16string(CwopsKochOrder);
    // Passes the text as typed rather than Name, so that an error quotes the user's own letter
    // case.
    const std::u16string Order = CheckedCharacterSet(NameOrCharacters, "The Koch order");
    // Empty text reaches this test, since an empty set has no character to reject.
    if (Order.size() < 2)
        throw EArgumentException("The Koch order must be lcwo, cwops, or at least two characters, each once.");
    return Order;
}

std::u16string KochLesson(std::u16string_view Order, std::int32_t Lesson)
{
    if (Lesson < 2 || std::size_t(Lesson) > Order.size())
        throw EArgumentException("The Koch lesson must be between 2 and " + std::to_string(Order.size()) +
                                 " for this order.");
    return std::u16string(Order.substr(0, std::size_t(Lesson)));
}

} // namespace vossik
