// An archive that does use widgets: the symbol check must find them here.

#include <QWidget>

namespace tvtest {

void ShowProbeWidget()
{
    QWidget w;
    w.show();
}

} // namespace tvtest
