/*
 * Gives coordinate fields their shared look: each listed widget gets an 18-pixel font, and one
 * field's text colour is set through its palette.
 */
#include "windows/cad_tools/field_look.h"

#include <QFont>
#include <QPalette>
#include <QWidget>

namespace ferolin {

void UseLargeFont(std::initializer_list<QWidget*> fields) {
    for (QWidget* f : fields) {
        QFont font = f->font();
        font.setPixelSize(18);
        f->setFont(font);
    }
}

void ShowTextIn(QWidget* field, const QColor& colour) {
    QPalette p = field->palette();
    p.setColor(QPalette::Text, colour);
    field->setPalette(p);
}

}  // namespace ferolin
