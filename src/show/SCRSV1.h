#pragma once

// The show window: borderless, covering the primary screen, built off the
// screen by its load procedure and ended by the first touch.

#include "desktop/ShellOverview.h"
#include "desktop/ShowHost.h"
#include "mci/MciMusicDevice.h"
#include "show/Backdrop.h"
#include "show/CoverWindow.h"
#include "show/Geometry.h"
#include "show/Lanes.h"
#include "show/MusicPlayer.h"
#include "show/ShowPainter.h"
#include "show/Stage.h"
#include "wayland/LayerShow.h"

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace show {

class SCRSV1 : public QWidget {
    Q_OBJECT
public:
    SCRSV1();
    ~SCRSV1() override;

    // Shows the window modelessly; the first show runs the load procedure,
    // which builds the whole first frame before it returns.
    void Show();

    // Once the application object is made, before the show: brings the
    // music's audio output up ahead, on a thread of its own, when the
    // settings file asks for music. The show itself decides nothing here.
    static void prepareMusic();
    // The show's first background, from its settings as the load reads
    // them, for the Wayland surfaces that stand before the load
    // (wayland::LayerShow::prepareProcess).
    static wayland::LayerShow::FirstLook firstLook();

    const Stage& stage() const { return m_stage; }

    // The backdrop that stands on the screens until this window does (none:
    // nothing stands there). The load takes over from it once the show's
    // windows are on the screen, or before a message box that comes before
    // them; the input that met it is judged as this window's own.
    void takeOverFrom(Backdrop* backdrop) { m_backdrop = backdrop; }

    // Runs after every lane tick, with the timer's number (1 or 2), once the
    // tick's boxes have been asked to repaint. For benchmarks that observe
    // the running show; none is installed in the program.
    using TickHook = std::function<void(int timer)>;
    void setTickHook(TickHook hook) { m_tickHook = std::move(hook); }

    // Input forwarded by the windows that cover the other screens, in this
    // window's pixel coordinates.
    void surfaceClick();
    void surfaceMouseMove(QPoint pixel);
    void coverMouseMove(QPoint global);
    void anyKeyDown();

protected:
    void paintEvent(QPaintEvent* event) override;
    // None while the server draws the window (Qt paints nothing there).
    QPaintEngine* paintEngine() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class Env;
    enum class Hit { Surface, Picdisplay, Picdisplay2, Icon, Focus };

    void Form_Load();
    void Form_Unload();
    void Form_Click();
    void Form_MouseMove(float X, float Y);
    void picdisplay_Click();
    void picdisplay2_Click();
    void picfocus_KeyDown();
    void MMControl1_Done();
    void Timer1_Timer();
    void Timer2_Timer();
    void laneTick(const LaneParams& lane, int timer);
    void connectHandlers();
    void withdrawBackdrop();
    void screenChanged(QRect area);
    void coverOtherScreens();
    void showInWindows(bool music);
    void connectLayers();
    StageGeometry stageGeometry(QRect area);
    bool startOnLayers(bool music);
    void mouseMoveAt(QPoint pixel);
    void leaveShellOverview();
    wayland::ShowInput layerInput();
    void pressAt(QPoint pixel);
    bool appearanceCounts() const;

    void showMessage(const std::string& text);
    void preloadUpcoming();
    Hit hitTest(QPoint pixel) const;

    desktop::ShowHost m_host; // where the show is drawn
    desktop::ShellOverview m_overview;
    Stage m_stage;
    QTimer Timer1; // the first lane, 50 ms
    QTimer Timer2; // the second lane, 30 ms
    mci::MciMusicDevice MMControl1; // the background music
    std::unique_ptr<MusicPlayer> m_music;
    std::unique_ptr<Env> m_env;
    ShowPainter m_painter;
    TickHook m_tickHook;
    bool m_loaded = false;
    bool m_unloaded = false;
    Backdrop* m_backdrop = nullptr;

    // The mouse-move rule: the first report is only recorded.
    float m_firstX = 0;
    float m_firstY = 0;
    short m_seen = 0;
    bool m_pointerMoved = false; // a motion report has come (the pointer's appearance aside)

    std::unique_ptr<ScreenCovers> m_covers;
    // Where the compositor shows the show on layer surfaces of its own: the
    // surfaces and their input (the window itself is never shown then).
    std::unique_ptr<wayland::LayerShow> m_layers;
};

} // namespace show
