#pragma once

// The owner of a list of timed states (CState): the hero and every monster. The list keeps a
// pointer to its owner's IStateOwner part but calls neither reaction itself.

struct TStateInfo;

class IStateOwner {
public:
    // The owner's reaction to a state that ended.
    virtual void OnLoseState(TStateInfo const& state) = 0;
    // The owner's reaction to a state that began.
    virtual void OnReceiveState(TStateInfo const& state) = 0;
    virtual ~IStateOwner() = default;
};
