#pragma once

// The settings dialog. For now the window itself: its title, its client
// size, its colour and its icon; the controls come with the dialog's work.

#include <QWidget>

namespace dialog {

class SCRSV2 : public QWidget {
    Q_OBJECT
public:
    SCRSV2();
};

} // namespace dialog
