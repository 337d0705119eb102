#pragma once
// The program's pictures, embedded under ":/icons/". A picture is kept in several
// sizes (name_16.png, name_24.png, name_32.png, name_64.png); names may carry a
// sub-folder written with "\" or "/" (CalcTypes\calc1-tst).

#include <QIcon>
#include <QString>

namespace tv {

// Every embedded size of the picture; a null icon when there is none.
QIcon AppIcon(const QString &name);
} // namespace tv
