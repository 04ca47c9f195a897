// The FLTK headers the front end shares; a file that needs others includes
// them after this one, between the same #define and #undef of Window (as
// dialog_widgets.h does). X11 names its window id type Window, and so does the
// platform its window record (platform/types.h); X11's is renamed while its
// headers are read. A typedef name is no part of a symbol, so the library is
// called as it was built.
#pragma once

#define Window QuelvarX11Window
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Hor_Nice_Slider.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Table_Row.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#undef Window
