// Other stations on the band for practice in interference: what each one keys, how fast, where and how loud.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vossik {

inline constexpr std::int32_t MaxQrmStations = 5;
inline constexpr std::int32_t MinQrmWPM = 15, MaxQrmWPM = 35;
inline constexpr double MinQrmOffsetHz = 100, MaxQrmOffsetHz = 600, MaxQrmLevelDb = 6;

struct TQrmStationPlan {
    std::u16string Text;  // what it keys, over and over
    std::int32_t WPM;     // its speed
    double OffsetHz;      // its pitch's distance from the tone, above or below
    double LevelDb;       // its level beside the tone's
    double DelaySeconds;  // when it starts, so the stations do not start together
};

// Count (0..MaxQrmStations) stations, each calling CQ with a made-up callsign or sending random groups, at a
// speed of MinQrmWPM..MaxQrmWPM, MinQrmOffsetHz..MaxQrmOffsetHz above or below the tone and within
// ±MaxQrmLevelDb of its level. The same seed gives the same stations; they draw from a stream of their own,
// so they never change the practice text of the same seed.
std::vector<TQrmStationPlan> PlanQrmStations(std::int32_t Count, std::uint64_t Seed);

} // namespace vossik
