#pragma once
// A drop-down list whose chosen item wraps onto more lines instead of being cut: the
// parameter lists hold whole sentences that a narrow page could not show on one line.

#include <QComboBox>

namespace tv::hcpenalties {

class TWrapComboBox : public QComboBox
{
public:
    explicit TWrapComboBox(QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The list is as wide as its longest item (as far as the screen allows).
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The width left for the text in a box of the given width.
    int TextWidth(int width) const;
};

} // namespace tv::hcpenalties
