#pragma once
// The waiting animation that channel cards show while their picture is being
// taken. One animation serves every card of the program: it is read once and
// runs only while at least one holder keeps it, that is while a card that
// waits is shown. A card that is hidden, or that no longer waits, lets go.

class QMovie;

namespace WaitingAnimation {

// The animation, made on first use (owned by the application object).
QMovie* movie();
// The animation once it was made; null before.
QMovie* existing();

// A holder starts keeping it (the first one starts it) and lets go (the last
// one stops it). Each hold is matched by one release.
void hold();
void release();
// The holds not yet released.
int holders();

// One holder's part, released at the latest when it goes.
class Hold {
public:
    Hold() = default;
    ~Hold() { set(false); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    void set(bool held);
    bool isHeld() const { return m_held; }

private:
    bool m_held = false;
};

} // namespace WaitingAnimation
