#include "run_program.h"

#include <QApplication>

#include "QuorvelUnit1.h"
#include "command_dispatcher.h"
#include "error_box.h"

namespace quorvel {

int runProgram(QApplication& application, const Edition& edition) {
    QtErrorBox errorBox;
    QtFileChooser fileChooser;
    CommandDispatcher dispatcher(applicationTitle(QApplication::applicationFilePath()), errorBox);
    TForm1 Form1(edition, dispatcher, fileChooser);
    Form1.show();
    return application.exec();
}

}  // namespace quorvel
