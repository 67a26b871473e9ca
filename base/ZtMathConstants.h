// The circle constants every angle computation shares: pi and its multiples
// as the nearest float (the precision the geometry works in), and as doubles
// where an angle is reduced in double precision.
#pragma once

inline constexpr double ZtPiD = 3.14159265358979323846;
inline constexpr double ZtTwoPiD = 2.0 * ZtPiD;  // 6.283185307179586
inline constexpr float ZtPi = static_cast<float>(ZtPiD);
inline constexpr float ZtHalfPi = static_cast<float>(ZtPiD / 2.0);
inline constexpr float ZtTwoPi = static_cast<float>(ZtTwoPiD);

// The float values the angle code and its stored results were made with.
static_assert(ZtPi == 3.1415927f && ZtHalfPi == 1.5707964f && ZtTwoPi == 6.2831855f,
              "pi rounds to a different float");
static_assert(ZtTwoPiD == 6.283185307179586, "2 pi rounds to a different double");
