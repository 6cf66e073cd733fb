# Compile options shared by every target the project builds.
function(vantrel_project_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VANTREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(VANTREL_SANITIZE)
  set(_vantrel_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_vantrel_san})
  add_link_options(${_vantrel_san})
endif()

# Precompiled Qt headers for the targets with many sources: the Qt headers are most of what each
# of their files compiles. Off by default under ccache, which cannot reuse a compile that reads a
# precompiled header and would then miss every time.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(_vantrel_pch_default OFF)
else()
  set(_vantrel_pch_default ON)
endif()
option(VANTREL_PCH "Precompile the Qt headers of the large targets" ${_vantrel_pch_default})

# vantrel_precompile_qt(TARGET CORE|WIDGETS)
# CORE: the QtCore headers the core uses everywhere; WIDGETS: those and the widgets' headers.
function(vantrel_precompile_qt target level)
  if(NOT VANTREL_PCH)
    return()
  endif()
  set(headers <QtCore/QByteArray> <QtCore/QList> <QtCore/QObject> <QtCore/QString> <QtCore/QStringList>
              <QtCore/QVariant> <QtCore/QMap> <QtCore/QHash> <QtCore/QTimer> <QtCore/QFile> <QtCore/QDir>
              <QtCore/QFileInfo> <QtCore/QDateTime> <QtCore/QRegularExpression> <vector> <string> <memory>
              <optional> <functional> <map> <algorithm>)
  if(level STREQUAL "WIDGETS")
    list(APPEND headers <QtGui/QPainter> <QtGui/QFont> <QtGui/QFontMetrics> <QtWidgets/QWidget>
                        <QtWidgets/QDialog> <QtWidgets/QLabel> <QtWidgets/QPushButton> <QtWidgets/QLineEdit>
                        <QtWidgets/QComboBox> <QtWidgets/QCheckBox> <QtWidgets/QLayout> <QtWidgets/QApplication>
                        <QtWidgets/QMainWindow> <QtWidgets/QMdiArea> <QtWidgets/QMdiSubWindow>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
