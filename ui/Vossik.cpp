// The program's entry: the application object, the one main window and the event loop.
#include "Unit1.h"
#include "WindowIcon.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication Application(argc, argv);
    Application.setApplicationName(QStringLiteral("Vossik"));
    Application.setWindowIcon(VossikIcon());
    TForm1 Form1;
    Form1.show();
    return Application.exec();
}
