/*
 * Check boxes and radio buttons that paint the indicator through the style and draw their text
 * themselves, word-wrapped to the width they are given. They report height-for-width, so layouts
 * give them as many lines as the text needs. TextIndent (the indicator width plus label spacing
 * from the style) is the offset shared by the size methods and painting. IndicatorSize is the
 * lowest height. Preferred width is capped near 40 average characters and minimum width is near
 * 12.
 */
#pragma once
// Check boxes and radio buttons whose long texts wrap onto more lines instead of being cut
// or widening the page.

#include <QCheckBox>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>
#include <type_traits>

namespace tv {

template <class TButton>
class TWrapButton : public TButton
{
    // Selects check-box metrics and primitives; any other TButton gets the radio-button ones.
    static constexpr bool IsCheck = std::is_same_v<TButton, QCheckBox>;

public:
    explicit TWrapButton(const QString &text, QWidget *parent = nullptr) : TButton(text, parent)
    {
        // With height-for-width set, a layout asks heightForWidth for the width it assigns.
        QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
        p.setHeightForWidth(true);
        this->setSizePolicy(p);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // A very tall bounding box keeps the height unclipped, and the width is clamped to 1 so a
        // narrow widget cannot pass zero or less. The extra 2 pixels cover the text's 1-pixel top
        // offset in paintEvent and one pixel below.
        const QRect r = this->fontMetrics().boundingRect(QRect(0, 0, std::max(1, width - TextIndent()), 1 << 20),
                                                         Qt::TextWordWrap, this->text());
        return std::max(IndicatorSize(), r.height()) + 2;
    }
    QSize sizeHint() const override
    {
        const int full = TextIndent() + this->fontMetrics().horizontalAdvance(this->text()) + 2;
        // Example: indent 20, text 600 px, average character 7 px; full is 622 and the cap is 300,
        // so the hint is 300 wide with the wrapped height at 300.
        const int w = std::min(full, TextIndent() + this->fontMetrics().averageCharWidth() * 40);
        return {w, heightForWidth(w)};
    }
    QSize minimumSizeHint() const override
    {
        const int w = TextIndent() + this->fontMetrics().averageCharWidth() * 12;
        // Only the indicator height is required; the real height comes from heightForWidth.
        return {w, IndicatorSize()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter p(this);
        QStyleOptionButton opt;
        this->initStyleOption(&opt);
        const QString text = opt.text;
        // The style gets an option without text, so it draws only the indicator, and the text is
        // drawn wrapped below.
        opt.text.clear();
        QStyleOptionButton ind = opt;
        ind.rect = this->style()->subElementRect(
            IsCheck ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &opt, this);
        // Centres the indicator on the first text line; for example, font height 16 and indicator
        // 13 give top (3/2)+1 = 2. Larger indicators are clamped to 0.
        ind.rect.moveTop(std::max(0, (this->fontMetrics().height() - ind.rect.height()) / 2 + 1));
        p.drawPrimitive(IsCheck ? QStyle::PE_IndicatorCheckBox : QStyle::PE_IndicatorRadioButton, ind);
        const QRect textRect = this->rect().adjusted(TextIndent(), 1, 0, 0);
        p.drawItemText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, opt.palette, this->isEnabled(), text,
                       QPalette::WindowText);
        if (opt.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            // Frames the wrapped text's actual extent, widened one pixel each side, rather than
            // the whole widget.
            focus.rect = this->fontMetrics()
                             .boundingRect(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text)
                             .adjusted(-1, 0, 1, 0);
            p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }
    // the whole wrapped text is clickable
    bool hitButton(const QPoint &pos) const override { return this->rect().contains(pos); }

private:
    int IndicatorSize() const
    {
        return this->style()->pixelMetric(IsCheck ? QStyle::PM_IndicatorHeight : QStyle::PM_ExclusiveIndicatorHeight,
                                          nullptr, this);
    }
    int TextIndent() const
    {
        const QStyle *s = this->style();
        return s->pixelMetric(IsCheck ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr, this) +
               s->pixelMetric(IsCheck ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, nullptr,
                              this);
    }
};

using TWrapCheckBox = TWrapButton<QCheckBox>;
using TWrapRadioButton = TWrapButton<QRadioButton>;

} // namespace tv
