#pragma once
#include <QMainWindow>

namespace app {

// The main window FoAblak: title, background, strip and menu.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace app
