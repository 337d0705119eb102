#pragma once

#include <QString>

namespace tv {

// A text received from a service, fit to be shown: line breaks stay, a tab becomes a
// blank, NUL goes, and every other control character (C0, DEL, C1, the bidirectional
// overrides, embeddings, isolates and marks) and every invisible character (zero-width
// spaces and joiners, the byte-order mark, U+2028 and U+2029, the interlinear annotation
// marks, the tag characters) becomes U+FFFD, so that nothing received can reorder or
// hide the text around it or drive a terminal that logs it.
QString ShownServiceText(const QString &text);

} // namespace tv
