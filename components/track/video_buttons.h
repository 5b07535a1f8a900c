#pragma once
// The controls of one video row: the solo toggle "V<n>" and the visibility
// toggle (the eye; checked means the row is hidden). Hiding dims the row's
// clip blocks. Clicks are reported with the row's source paths and a flag.

#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace clavory {

class ToggleButton;
class TrackLine;

class VideoButtons : public QWidget {
    Q_OBJECT

public:
    VideoButtons(int number, TrackLine* track_line, QStringList sources);

    // Stores the flag only: no check state, no dimming, no signal.
    void set_visible(bool v) { _visible = v; }
    bool is_row_visible() const { return _visible; }
    void hide_video();
    void set_number(int n);
    void on_solo();
    QSize sizeHint() const override { return {120, 30}; }

    const QStringList& sources() const { return _sources; }
    ToggleButton* name_button = nullptr;
    ToggleButton* btn = nullptr;

signals:
    void visible_changed(const QStringList& sources, bool visible);
    void play_clicked(const QStringList& sources, bool soloed);

private:
    bool _visible = true;
    int _number;
    QPointer<TrackLine> _track_line;
    QStringList _sources;
};

}  // namespace clavory
