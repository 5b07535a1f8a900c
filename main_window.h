#pragma once
// The application's one top-level window: menu bar, fonts, title "Clavory",
// 1440 x 900, the central widget App; it opens the log file once shown (a data
// folder where it cannot be opened is told in a message box over it). A
// language change retitles the menus; closing cancels a running import.

#include <QMainWindow>

namespace clavory {

class App;

inline constexpr int WindowWidth = 1440;
inline constexpr int WindowHeight = 900;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow();

    App* app() const;

    void setup_fonts();
    void setup_window();
    void reload_central_widget();

signals:
    // The window's close was accepted: the user's or the system's decision that
    // the run ends, whatever shows after it.
    void closed();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void _setup_menu_bar();
    void _setup_logger();
};

}  // namespace clavory
