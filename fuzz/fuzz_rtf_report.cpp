/*
 * libFuzzer target that hands each input to checkReport as an RTF template to fill, after making
 * one offscreen Qt application that lives for every input.
 */
#include "FuzzChecks.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

using namespace tv;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    tvfuzz::checkReport(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
