#pragma once
// Which frame class serves which calculation kind.
//
// Every frame library registers its class once, from a static object:
//
//     TV_REGISTER_FRAME(TframeCalc_Gsp, 2)
//
// The class must be a QWidget with a constructor taking the parent widget, and must
// implement IIFrame (Q_INTERFACES(IIFrame)). When it has a member
// `void LoadFromFile(const QString &)`, the main window calls it to load a calculation
// file of its kind (only kinds that save files: 1, 2, 4, 5).
//
// The main window puts the frame into a page of its own (frame->parentWidget()),
// which fills the tab. A frame closes its calculation by removing that page from the
// QTabWidget and deleting it later (deleteLater: the page owns the frame).
// Write the macro with the class name as written in its own namespace, at file scope.

#include <QString>

#include <concepts>
#include <functional>

class QWidget;

namespace tv {

// Creates the frame with the given parent (the tab page).
using TFrameFactory = std::function<QWidget *(QWidget *parent)>;
// Loads a calculation file into a frame made by the factory of the same entry.
using TFrameLoader = std::function<void(QWidget *frame, const QString &fileName)>;

struct TFrameClassInfo
{
    int kind = 0;
    QString className;
    TFrameFactory create;
    TFrameLoader load; // empty: the frame loads no files
};

// Registers (or replaces) the frame class of a kind (1 to 6). False for other kinds
// or an empty factory.
bool RegisterFrameClass(int kind, const QString &className, TFrameFactory create, TFrameLoader load = {});
// Removes the kind's entry (tests register dummies and clean up after themselves).
void UnregisterFrameClass(int kind);
// The entry of a kind, or null when no frame class is registered for it.
const TFrameClassInfo *FrameClassOf(int kind);

// Kinds whose frames write calculation files and load them back.
inline bool KindSavesFiles(int kind) { return kind == 1 || kind == 2 || kind == 4 || kind == 5; }

template <class T>
concept FrameLoadsFiles = requires(T &frame, const QString &file) { frame.LoadFromFile(file); };

template <class T>
struct TFrameRegistrar
{
    TFrameRegistrar(int kind, const char *className)
    {
        TFrameLoader load;
        if constexpr (FrameLoadsFiles<T>)
            load = [](QWidget *w, const QString &file) { static_cast<T *>(w)->LoadFromFile(file); };
        RegisterFrameClass(
            kind, QString::fromLatin1(className), [](QWidget *parent) -> QWidget * { return new T(parent); },
            std::move(load));
    }
};

} // namespace tv

#define TV_REGISTER_FRAME(Class, kind) \
    static const ::tv::TFrameRegistrar<Class> tvFrameRegistrar_##Class(kind, #Class);
