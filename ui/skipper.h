#pragma once

#include <QObject>
#include <QTimer>

class TDorazuMain;

// Skipping: while Ctrl is held, the pages of event messages turn by themselves, one every 50 ms,
// and click waits are answered. It never answers anything else: at a choice, a notice, a button
// or a dialog it stops, and the player, having answered, holds Ctrl again to go on.
class TSkipper : public QObject {
    Q_OBJECT

public:
    static constexpr int TurnMilliseconds = 50;

    explicit TSkipper(TDorazuMain &main);

    void Hold(bool held);
    bool Skipping() const { return Turner.isActive(); }
    // Pages turned and click waits answered since the start of the run.
    int Turned = 0;

private:
    TDorazuMain &Main;
    QTimer Turner;

    void Turn();
    bool WaitsForOther() const;
};
