// The running players: a process-wide list that exit() empties by stopping each player and waiting for its clean-up.
#include "RunningPlayers.h"

#include "MorsePlayer.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vossik {
namespace {

// Long enough for any output to send its reset and close; short enough that a hung output
// cannot keep a dying process alive.
constexpr std::chrono::seconds ExitTimeout{3};

struct TRunningPlayers {
    std::mutex Mutex;
    std::condition_variable Removed;
    std::vector<std::pair<TMorsePlayer*, std::thread::id>> Players;
    // Set once the process exits: a player starting from then on stops at once.
    bool Exiting = false;
};

void StopRunningPlayersOnExit();

// Created on first use and never destroyed, so it outlives every static destructor; the exit
// hook is registered after it, and so runs before anything created earlier is destroyed.
TRunningPlayers& Running()
{
    static TRunningPlayers* const Instance = [] {
        auto* Players = new TRunningPlayers;
        std::atexit(StopRunningPlayersOnExit);
        return Players;
    }();
    return *Instance;
}

void StopRunningPlayersOnExit()
{
    {
        std::lock_guard Lock(Running().Mutex);
        Running().Exiting = true;
    }
    StopRunningPlayers(ExitTimeout);
}

} // namespace

void AddRunningPlayer(TMorsePlayer& Player)
{
    TRunningPlayers& Players = Running();
    std::lock_guard Lock(Players.Mutex);
    Players.Players.emplace_back(&Player, std::this_thread::get_id());
    if (Players.Exiting)
        Player.Stop();
}

void RemoveRunningPlayer(TMorsePlayer& Player)
{
    TRunningPlayers& Players = Running();
    {
        std::lock_guard Lock(Players.Mutex);
        std::erase_if(Players.Players, [&](const auto& Entry) { return Entry.first == &Player; });
    }
    Players.Removed.notify_all();
}

bool StopRunningPlayers(std::chrono::milliseconds Timeout)
{
    TRunningPlayers& Players = Running();
    std::unique_lock Lock(Players.Mutex);
    for (const auto& Entry : Players.Players)
        Entry.first->Stop();
    // A worker that called exit() itself cannot end while it waits here.
    return Players.Removed.wait_for(Lock, Timeout, [&] {
        return std::all_of(Players.Players.begin(), Players.Players.end(),
                           [](const auto& Entry) { return Entry.second == std::this_thread::get_id(); });
    });
}

} // namespace vossik
