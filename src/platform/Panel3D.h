#pragma once

#include <QFrame>

// A raised panel with a background colour, grouping the controls of a dialog.
class Panel3D : public QFrame {
    Q_OBJECT
public:
    explicit Panel3D(QWidget *parent = nullptr);
    void SetBackColor(const QColor &colour);
};
