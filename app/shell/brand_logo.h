#pragma once

#include <QWidget>

namespace larkmend::shell {

// Whether the product name shows beside the logo mark, and the colour of its leading part: dark on light
// backgrounds, white on dark ones.
enum class BrandName { None, Dark, Light };

// The logo mark, size x size, with the product name beside it: the name's trailing part in the theme's secondary
// colour, at 0.45 x the mark's size. As narrow as its content; the name gives way, cut with an ellipsis, when the
// row is too narrow.
class BrandLogo : public QWidget {
    Q_OBJECT
public:
    BrandLogo(int size, BrandName name, QWidget* parent = nullptr);
};

} // namespace larkmend::shell
