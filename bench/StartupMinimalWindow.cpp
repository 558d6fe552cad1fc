// The start-up benchmark's reference: the least a Qt 6 program does to show a window of Vossik's size with a memo.
#include <QApplication>
#include <QPlainTextEdit>

int main(int argc, char* argv[])
{
    QApplication Application(argc, argv);
    QWidget Window;
    Window.setFixedSize(705, 581);
    QPlainTextEdit Memo(&Window);
    Memo.setGeometry(8, 8, 689, 200);
    Window.show();
    return Application.exec();
}
