// The unit that builds the widget libraries' shared precompiled header (widgets_pch.h); it holds no code.
