#pragma once

// A picture box that shows nothing but its background colour, inside a
// single-line border: the settings dialog's colour swatch.

#include <QWidget>
#include <cstdint>

namespace controls {

class ColourBox : public QWidget {
    Q_OBJECT
    // The table's initial state sets it as "backColor=<decimal>".
    Q_PROPERTY(int backColor READ backColor WRITE setBackColor)
public:
    explicit ColourBox(QWidget* parent);

    // The colour in the system's encoding 00BBGGRR, kept exactly as given;
    // only the low 24 bits are drawn.
    std::int32_t backColor() const { return m_backColor; }
    void setBackColor(std::int32_t colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int32_t m_backColor = 0;
};

} // namespace controls
