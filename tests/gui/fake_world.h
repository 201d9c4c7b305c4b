// The tests' one fake world, as the window tests read it: its logs as Qt
// strings, the keys held as Qt names them, and the desktop's own world
// (Qt's) for the screen, the trash and the waiting beside the window.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <ostream>
#include <string>

#include "app/desktop_world.h"
#include "app/qt_text.h"
#include "tests/fake_world.h"

using numora_test::FakeWorld;

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline std::u16string U16(const QString& text)
{
    return text.toStdU16String();
}
inline QStringList Qs(const std::vector<std::u16string>& texts)
{
    QStringList list;
    for (const std::u16string& text : texts)
        list << Q(text);
    return list;
}

// What every message box said, and its caption.
inline QStringList Texts(const FakeWorld& world)
{
    QStringList texts;
    for (const numora_test::Box& box : world.boxes)
        texts << Q(box.text);
    return texts;
}
inline QStringList Captions(const FakeWorld& world)
{
    QStringList captions;
    for (const numora_test::Box& box : world.boxes)
        captions << Q(box.caption);
    return captions;
}
inline QStringList Opened(const FakeWorld& world)
{
    return Qs(world.opened);
}
inline QStringList ProposedNames(const FakeWorld& world)
{
    return Qs(world.proposedNames);
}
// The last save dialog's types, as Qt's file dialog names them.
inline QStringList SaveFilters(const FakeWorld& world)
{
    return FilterNames(world.filters);
}

// Holds the modifier keys `held` for the handlers that read them.
inline void Hold(FakeWorld& world, Qt::KeyboardModifiers held)
{
    world.shift = held.testFlag(Qt::ShiftModifier);
    world.control = held.testFlag(Qt::ControlModifier);
}

// A message box's button as the dialog hears it.
inline dialog::Answer AnswerOf(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Yes: return dialog::Answer::Yes;
    case QMessageBox::No: return dialog::Answer::No;
    case QMessageBox::Ok: return dialog::Answer::Ok;
    default: return dialog::Answer::Closed;
    }
}
