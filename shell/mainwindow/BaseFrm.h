#pragma once

#include <QWidget>

// Base of the program's forms: a widget with the common look of a new form.
class TBaseForm : public QWidget {
    Q_OBJECT

public:
    explicit TBaseForm(QWidget* owner = nullptr);
};
