// Checked integer arithmetic: sums, differences, products and conversions that throw instead of wrapping.
#pragma once

#include "EngineError.h"

#include <concepts>
#include <utility>

namespace vossik {

template <std::integral T>
T CheckedAdd(T A, T B)
{
    T Result;
    if (__builtin_add_overflow(A, B, &Result))
        throw EIntOverflow();
    return Result;
}

template <std::integral T>
T CheckedSub(T A, T B)
{
    T Result;
    if (__builtin_sub_overflow(A, B, &Result))
        throw EIntOverflow();
    return Result;
}

template <std::integral T>
T CheckedMul(T A, T B)
{
    T Result;
    if (__builtin_mul_overflow(A, B, &Result))
        throw EIntOverflow();
    return Result;
}

// A value that does not fit its target type is a range error, not a silent truncation.
template <std::integral To, std::integral From>
To CheckedCast(From Value)
{
    if (!std::in_range<To>(Value))
        throw ERangeError();
    return static_cast<To>(Value);
}

} // namespace vossik
