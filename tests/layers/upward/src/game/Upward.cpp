// A game file that reaches up into the windows: the layer check must refuse it.
#include "ui/MainWindow.h"
