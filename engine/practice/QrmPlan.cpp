// Plans the other stations on the band from their own random stream.
#include "QrmPlan.h"

#include "EngineError.h"
#include "PracticeGroups.h"
#include "RandomStream.h"

namespace vossik {

namespace {
// The stations' stream of a seed, apart from the practice text's stream 0.
constexpr std::uint64_t QrmStream = 1;
// Eight groups of five with a space between make a text of 47 characters.
constexpr std::int32_t GroupsPerStation = 8;
constexpr double MaxDelaySeconds = 4;
constexpr std::u16string_view GroupLetters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
} // namespace

std::vector<TQrmStationPlan> PlanQrmStations(std::int32_t Count, std::uint64_t Seed)
{
    if (Count < 0 || Count > MaxQrmStations)
        throw EArgumentException("The number of other stations must be between 0 and " + std::to_string(MaxQrmStations) + ".");
    // The draws below share this one stream, so adding, dropping or reordering one changes the
    // later stations of the same seed. Count is never drawn on, so a smaller Count gives the first
    // stations of a larger one.
    TRandomStream Random(Seed, QrmStream);
    std::vector<TQrmStationPlan> Stations;
    for (std::int32_t I = 0; I < Count; ++I) {
        TQrmStationPlan Station;
        // An even chance between a CQ call and random groups.
        if (Random.Below(2) == 0) {
            const std::u16string Call = MakeCallsign(Random);
            Station.Text = u"CQ CQ DE " + Call + u" " + Call + u" K";
        } else {
            for (std::int32_t G = 0; G < GroupsPerStation; ++G) {
                if (G != 0)
                    Station.Text += u' ';
                for (int C = 0; C < 5; ++C)
                    Station.Text += GroupLetters[Random.Below(GroupLetters.size())];
            }
        }
        Station.WPM = static_cast<std::int32_t>(Random.Between(MinQrmWPM, MaxQrmWPM));
        Station.OffsetHz = (MinQrmOffsetHz + Random.Unit() * (MaxQrmOffsetHz - MinQrmOffsetHz)) * (Random.Below(2) ? 1 : -1);
        // Spreads the draw evenly around zero: 0.25 gives (0.5 - 1) * 6 = -3 dB, and 0.5 gives the
        // tone's own level.
        Station.LevelDb = (Random.Unit() * 2 - 1) * MaxQrmLevelDb;
        Station.DelaySeconds = Random.Unit() * MaxDelaySeconds;
        Stations.push_back(std::move(Station));
    }
    return Stations;
}

} // namespace vossik
