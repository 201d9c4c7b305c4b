// The program icon: a coin with a euro sign, in the sizes a desktop asks
// for. Each edition gets its own colours when its program is built.
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

// The icon drawn at `size` pixels.
[[nodiscard]] QImage DrawProgramIcon(int size, const QColor& coin, const QColor& sign);

// The program's icon in every size built into it (":/icon/<size>.png");
// empty when none is.
[[nodiscard]] QIcon ProgramIcon();
