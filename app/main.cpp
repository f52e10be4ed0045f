// The program block: the application with its title, the main window, the event loop.

#include "BowmendApplication.h"
#include "BowmendForm.h"

int main(int argc, char** argv) {
    bowmend::TBowmendApplication application(argc, argv);
    bowmend::TFormBowmend FormBowmend;
    FormBowmend.show();
    return bowmend::TBowmendApplication::exec();
}
