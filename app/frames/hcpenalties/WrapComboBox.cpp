/*
 * Sizes the combo box by the wrapped height of its current text and paints that text wrapped,
 * instead of cut to one line. heightForWidth measures the text word-wrapped in the width that the
 * style leaves for the edit field, and sizeHint feeds its own width into it. paintEvent draws the
 * frame with the text cleared, then draws the text into the same field, so the measuring and the
 * painting share TextWidth's margin. A change of the current item asks the layout for a new
 * height.
 */
#include "frames/hcpenalties/WrapComboBox.h"

#include <QAbstractItemView>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

namespace tv::hcpenalties {

namespace {
constexpr int kTextMargin = 2;
}

TWrapComboBox::TWrapComboBox(QWidget *parent) : QComboBox(parent)
{
    QSizePolicy p(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Height-for-width makes the layout call heightForWidth with the width it actually gives, so
    // the height follows the wrapping.
    p.setHeightForWidth(true);
    setSizePolicy(p);
    // another item may take another number of lines
    connect(this, &QComboBox::currentIndexChanged, this, [this] { updateGeometry(); });
}

int TWrapComboBox::TextWidth(int width) const
{
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // The rect takes the one-line height so the style reports the field of a plain box; only the
    // field's width is used.
    opt.rect = QRect(0, 0, width, QComboBox::sizeHint().height());
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    // At least 1, so even a very narrow box still gives a positive width to wrap in.
    return std::max(1, field.width() - 2 * kTextMargin);
}

int TWrapComboBox::heightForWidth(int width) const
{
    const int oneLine = QComboBox::sizeHint().height();
    // 1 << 20 is only a height large enough that the measured text is never clipped.
    const QRect text =
        fontMetrics().boundingRect(QRect(0, 0, TextWidth(width), 1 << 20), Qt::TextWordWrap, currentText());
    // Adds the wrapped text's extra lines to the one-line box height. With a one-line box of 24, a
    // font height of 16 and three lines of text (48), the height is 48 + 24 − 16 = 56; a single
    // line gives 24.
    return std::max(oneLine, text.height() + oneLine - fontMetrics().height());
}

QSize TWrapComboBox::sizeHint() const
{
    const int w = QComboBox::sizeHint().width();
    return {w, heightForWidth(w)};
}

QSize TWrapComboBox::minimumSizeHint() const
{
    const QSize one = QComboBox::minimumSizeHint();
    // The minimum width is capped near 16 average characters, so a long item does not force the
    // page wide; it wraps instead.
    return {std::min(one.width(), fontMetrics().averageCharWidth() * 16), one.height()};
}

void TWrapComboBox::showPopup()
{
    int widest = width();
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, fontMetrics().horizontalAdvance(itemText(i)) + 40);
    if (const QScreen *s = screen())
        widest = std::min(widest, s->availableGeometry().width() - 20);
    view()->setMinimumWidth(widest);
    QComboBox::showPopup();
}

void TWrapComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    const QString text = opt.currentText;
    opt.currentText.clear();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    p.drawItemText(field.adjusted(kTextMargin, 0, -kTextMargin, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                   palette(), isEnabled(), text, QPalette::ButtonText);
}

} // namespace tv::hcpenalties
