// The settings dialog's list editing: the clicks on the lists, removing
// entries, the search window, the colour dialog and the speed display.

#include "controls/ListEntries.h"
#include "dialog/SCRSV2.h"
#include "files/Volumes.h"
#include "pictures/Picture.h"
#include "units/Colour.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace dialog {

void SCRSV2::List1_Click()
{
    Command4.setEnabled(true);
    // An entry that is no picture, or no longer there, leaves the preview empty.
    const QListWidgetItem* entry = List1.currentItem();
    Image1.setPicture(pictures::loadPicture(entry ? entry->text() : QString()));
}

void SCRSV2::List2_Click()
{
    Command5.setEnabled(true);
    Command8.setEnabled(true);
}

// The button stays enabled and the preview unchanged, even when the list is
// left empty.
void SCRSV2::Command4_Click()
{
    controls::removeSelectedEntries(List1);
}

void SCRSV2::Command5_Click()
{
    controls::removeSelectedEntries(List2);
}

void SCRSV2::Command10_Click()
{
    openSearchWindow(Frame1);
}

void SCRSV2::Command11_Click()
{
    openSearchWindow(Frame3);
}

// Each press makes the root of the current drive the process's current
// folder, whether or not the search window is open. The search window opens
// in the mode of Label2, which it reads when it opens; an open one keeps its
// mode and only comes forward.
void SCRSV2::openSearchWindow(const QGroupBox& frame)
{
    files::enterRootOfCurrentDrive();
    Label2.setText(frame.title());
    if (m_winSeek) {
        m_winSeek->raise();
        m_winSeek->activateWindow();
        return;
    }
    if (!m_openSearchWindow) {
        qWarning("SCRSV2: no search window to open");
        return;
    }
    m_winSeek = m_openSearchWindow(*this);
}

void SCRSV2::Command1_Click()
{
    CMD1.setWindowTitle(QStringLiteral("色の設定"));
    CMD1.setCurrentColor(units::colourFromSystem(static_cast<std::uint32_t>(PicCOLOR.backColor())));
    if (CMD1.exec() != QDialog::Accepted)
        return;
    PicCOLOR.setBackColor(units::colourToSystem(CMD1.selectedColor()));
}

void SCRSV2::HScroll1_Change()
{
    Label1.setText(QString::number(HScroll1.value()));
}

// While the thumb is dragged its position leads the value.
void SCRSV2::HScroll1_Scroll()
{
    Label1.setText(QString::number(HScroll1.sliderPosition()));
}

bool SCRSV2::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        tabToSelectedOption(watched, static_cast<QFocusEvent*>(event)->reason());
    if (watched == &HScroll1 && event->type() == QEvent::KeyPress)
        return scrollByKey(static_cast<QKeyEvent*>(event)->key());
    for (QListWidget* list : { &List1, &List2 }) {
        if (watched == list || watched == list->viewport())
            return forwardUserInput(*list, watched, event);
    }
    return QWidget::eventFilter(watched, event);
}

// The keys move HScroll1 as the system's scroll bars do: Left and Up a step
// back, Right and Down a step on, Page Up and Page Down a page, Home and End
// to the ends. Qt's own mapping turns some of them round on a horizontal bar.
bool SCRSV2::scrollByKey(int key)
{
    static const struct {
        int key;
        QAbstractSlider::SliderAction action;
    } kKeys[] = {
        { Qt::Key_Left, QAbstractSlider::SliderSingleStepSub },
        { Qt::Key_Up, QAbstractSlider::SliderSingleStepSub },
        { Qt::Key_Right, QAbstractSlider::SliderSingleStepAdd },
        { Qt::Key_Down, QAbstractSlider::SliderSingleStepAdd },
        { Qt::Key_PageUp, QAbstractSlider::SliderPageStepSub },
        { Qt::Key_PageDown, QAbstractSlider::SliderPageStepAdd },
        { Qt::Key_Home, QAbstractSlider::SliderToMinimum },
        { Qt::Key_End, QAbstractSlider::SliderToMaximum },
    };
    for (const auto& k : kKeys) {
        if (k.key == key) {
            HScroll1.triggerAction(k.action);
            return true;
        }
    }
    return false;
}

// The Tab key enters a group of option buttons at its selected one.
void SCRSV2::tabToSelectedOption(QObject* watched, Qt::FocusReason reason)
{
    auto* option = qobject_cast<QRadioButton*>(watched);
    if (!option || option->isChecked() || (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason))
        return;
    for (QRadioButton* other : option->parentWidget()->findChildren<QRadioButton*>()) {
        if (other->isChecked() && other->isEnabled()) {
            other->setFocus(reason);
            return;
        }
    }
}

// The user's input on a list is handed to the list first; the list's click
// handler then runs when the input landed on an entry or moved the current
// entry or the selection.
bool SCRSV2::forwardUserInput(QListWidget& list, QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool onViewport = watched == list.viewport();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
        || type == QEvent::MouseMove;
    if (m_userInputOn || !(onViewport ? mouse : type == QEvent::KeyPress))
        return false;
    const bool onEntry = type == QEvent::MouseButtonPress
        && list.indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid();
    m_userInputOn = &list;
    m_userChanged = false;
    QCoreApplication::sendEvent(watched, event);
    m_userInputOn = nullptr;
    // Where the list ignored it, the event has gone on to the frame already.
    event->accept();
    if (onEntry || m_userChanged) {
        if (&list == &List1)
            List1_Click();
        else
            List2_Click();
    }
    return true;
}

} // namespace dialog
