// The players whose worker runs, so that a process ending through exit() still silences every output.
#pragma once

#include <chrono>

namespace vossik {

class TMorsePlayer;

// Called by a player's worker as it begins and as it ends. The first call also arranges that
// exit() stops every running player and waits for its clean-up before the process ends.
void AddRunningPlayer(TMorsePlayer& Player);
void RemoveRunningPlayer(TMorsePlayer& Player);

// Asks every running player to stop and waits, at most Timeout, until their workers have reset
// and closed their outputs. A worker on the calling thread is not waited for. True if all ended.
bool StopRunningPlayers(std::chrono::milliseconds Timeout);

// Registers Player with the running players for as long as it lives.
class TRunningPlayerEntry {
public:
    explicit TRunningPlayerEntry(TMorsePlayer& Player) : FPlayer(Player) { AddRunningPlayer(FPlayer); }
    ~TRunningPlayerEntry() { RemoveRunningPlayer(FPlayer); }
    TRunningPlayerEntry(const TRunningPlayerEntry&) = delete;
    TRunningPlayerEntry& operator=(const TRunningPlayerEntry&) = delete;

private:
    TMorsePlayer& FPlayer;
};

} // namespace vossik
