#pragma once
// Which frame class serves which calculation kind.
//
// Every frame library registers its class once, from a static object, at file scope
// in the frame's own namespace:
//
//     TV_REGISTER_FRAME(TframeCalc_Gsp)
//
// The class says its kind once, as `static constexpr int CalcKind`, and whether it
// writes calculation files, as `static constexpr bool SavesFiles`; a frame that saves
// files has `bool LoadFromFile(const QString &)`, which the main window calls to load a
// file of its kind (false: the file was refused, and the frame said why). The class must
// be a QWidget with a constructor taking the parent widget, and must implement IIFrame
// (Q_INTERFACES(tv::IIFrame)).
//
// The main window puts the frame into a page of its own (frame->parentWidget()),
// which fills the tab. A frame closes its calculation by removing that page from the
// QTabWidget and deleting it later (deleteLater: the page owns the frame).

#include <QString>

#include <concepts>
#include <functional>

class QWidget;

namespace tv {

// Creates the frame with the given parent (the tab page).
using TFrameFactory = std::function<QWidget *(QWidget *parent)>;
// Loads a calculation file into a frame made by the factory of the same entry; false when
// the frame refused the file (it has told the user why).
using TFrameLoader = std::function<bool(QWidget *frame, const QString &fileName)>;

struct TFrameClassInfo
{
    int kind = 0;
    QString className;
    TFrameFactory create;
    TFrameLoader load; // empty: the frame loads no files
};

// Registers the frame class of a kind (1 to 6). False, and nothing changed, for other
// kinds, an empty factory or a kind that already has a class: two frames for one kind
// are a build fault, never a silent replacement.
bool RegisterFrameClass(int kind, const QString &className, TFrameFactory create, TFrameLoader load = {});
// Removes the kind's entry (tests register dummies and clean up after themselves).
void UnregisterFrameClass(int kind);
// The entry of a kind, or null when no frame class is registered for it.
const TFrameClassInfo *FrameClassOf(int kind);

// True when the kind's registered frame writes calculation files and loads them back.
bool KindSavesFiles(int kind);

// Ends the program at start-up: the kind already has a frame class.
[[noreturn]] void FailFrameRegistration(int kind, const char *className);

template <class T>
concept FrameLoadsFiles = requires(T &frame, const QString &file)
{
    {
        frame.LoadFromFile(file)
        } -> std::convertible_to<bool>;
};

template <class T>
struct TFrameRegistrar
{
    explicit TFrameRegistrar(const char *className)
    {
        static_assert(T::CalcKind >= 1 && T::CalcKind <= 6, "a calculation kind is 1 to 6");
        TFrameLoader load;
        if constexpr (T::SavesFiles) {
            static_assert(FrameLoadsFiles<T>, "a frame that saves files loads them");
            load = [](QWidget *w, const QString &file) -> bool { return static_cast<T *>(w)->LoadFromFile(file); };
        }
        if (!RegisterFrameClass(
                T::CalcKind, QString::fromLatin1(className), [](QWidget *parent) -> QWidget * { return new T(parent); },
                std::move(load)))
            FailFrameRegistration(T::CalcKind, className);
    }
};

#define TV_REGISTER_FRAME(Class) static const ::tv::TFrameRegistrar<Class> tvFrameRegistrar_##Class(#Class);
} // namespace tv
