// The GL entry points the library calls, each bound on its first call to the
// off-screen GL library. Linking that library would load it, and with it the
// shader compiler of its rasteriser, into every process that loads ours: some
// 45 MB resident from its start-up alone, in processes that mostly never
// draw. A process that draws has made a context current through that library,
// so the handle opened here is the one already loaded and the calls reach
// that context. Without the library the calls do nothing, as GL calls do
// without a current context. The link keeps these names out of the library's
// exports, so that a program linking the GL library itself calls its own.
#include "Display/GLLibrary.h"

#include <GL/gl.h>
#include <dlfcn.h>

#include <type_traits>

namespace {
// The tessellator alone is used of it: it calls back, never into GL.
constexpr const char* kGLULibrary = "libGLU.so.1";

void* GLLibrary()
{
    static void* const handle = dlopen(KAVREL_GL_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
    return handle;
}

template <class F> F BindEntry(const char* name)
{
    void* const library = GLLibrary();
    return library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
}
}  // namespace

// Defines name(params) to call the library's own name(args) when it has one.
#define KAVREL_GL_ENTRY(result, name, params, args)                                                \
    extern "C" result name params                                                                  \
    {                                                                                              \
        static const auto entry = BindEntry<result(*) params>(#name);                              \
        return entry ? entry args : result();                                                      \
    }

KAVREL_GL_ENTRY(void, glBegin, (GLenum mode), (mode))
KAVREL_GL_ENTRY(void, glEnd, (void), ())
KAVREL_GL_ENTRY(void, glColor4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))
KAVREL_GL_ENTRY(void, glCullFace, (GLenum mode), (mode))
KAVREL_GL_ENTRY(void, glDepthMask, (GLboolean flag), (flag))
KAVREL_GL_ENTRY(void, glDisable, (GLenum cap), (cap))
KAVREL_GL_ENTRY(void, glEnable, (GLenum cap), (cap))
KAVREL_GL_ENTRY(GLboolean, glIsEnabled, (GLenum cap), (cap))
KAVREL_GL_ENTRY(void, glGetDoublev, (GLenum name, GLdouble* values), (name, values))
KAVREL_GL_ENTRY(void, glGetIntegerv, (GLenum name, GLint* values), (name, values))
KAVREL_GL_ENTRY(void, glLineStipple, (GLint factor, GLushort pattern), (factor, pattern))
KAVREL_GL_ENTRY(void, glMaterialfv, (GLenum face, GLenum name, const GLfloat* values),
                (face, name, values))
KAVREL_GL_ENTRY(void, glMatrixMode, (GLenum mode), (mode))
KAVREL_GL_ENTRY(void, glNormal3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
KAVREL_GL_ENTRY(void, glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
KAVREL_GL_ENTRY(void, glPolygonMode, (GLenum face, GLenum mode), (face, mode))
KAVREL_GL_ENTRY(void, glPushMatrix, (void), ())
KAVREL_GL_ENTRY(void, glPopMatrix, (void), ())
KAVREL_GL_ENTRY(void, glPushName, (GLuint name), (name))
KAVREL_GL_ENTRY(void, glPopName, (void), ())
KAVREL_GL_ENTRY(void, glRotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z), (angle, x, y, z))
KAVREL_GL_ENTRY(void, glShadeModel, (GLenum mode), (mode))
KAVREL_GL_ENTRY(void, glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
KAVREL_GL_ENTRY(void, glBlendFunc, (GLenum source, GLenum target), (source, target))
KAVREL_GL_ENTRY(void, glCallList, (GLuint list), (list))
KAVREL_GL_ENTRY(void, glClear, (GLbitfield mask), (mask))
KAVREL_GL_ENTRY(void, glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))
KAVREL_GL_ENTRY(void, glDeleteLists, (GLuint list, GLsizei range), (list, range))
KAVREL_GL_ENTRY(void, glDepthFunc, (GLenum func), (func))
KAVREL_GL_ENTRY(void, glEndList, (void), ())
KAVREL_GL_ENTRY(void, glFinish, (void), ())
KAVREL_GL_ENTRY(void, glFrontFace, (GLenum mode), (mode))
KAVREL_GL_ENTRY(void, glGetFloatv, (GLenum name, GLfloat* values), (name, values))
KAVREL_GL_ENTRY(void, glLoadIdentity, (void), ())
KAVREL_GL_ENTRY(void, glMultMatrixf, (const GLfloat* m), (m))
KAVREL_GL_ENTRY(void, glNewList, (GLuint list, GLenum mode), (list, mode))
KAVREL_GL_ENTRY(void, glNormal3d, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))
KAVREL_GL_ENTRY(void, glOrtho,
                (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
                 GLdouble zFar),
                (left, right, bottom, top, zNear, zFar))
KAVREL_GL_ENTRY(void, glPopAttrib, (void), ())
KAVREL_GL_ENTRY(void, glPushAttrib, (GLbitfield mask), (mask))
KAVREL_GL_ENTRY(void, glRectd, (GLdouble x1, GLdouble y1, GLdouble x2, GLdouble y2),
                (x1, y1, x2, y2))
KAVREL_GL_ENTRY(void, glRotated, (GLdouble angle, GLdouble x, GLdouble y, GLdouble z),
                (angle, x, y, z))
KAVREL_GL_ENTRY(void, glScaled, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))
KAVREL_GL_ENTRY(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height),
                (x, y, width, height))
KAVREL_GL_ENTRY(void, glTranslated, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))
KAVREL_GL_ENTRY(void, glVertex2d, (GLdouble x, GLdouble y), (x, y))
KAVREL_GL_ENTRY(void, glVertex3d, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))
KAVREL_GL_ENTRY(void, glLightf, (GLenum light, GLenum name, GLfloat value), (light, name, value))
KAVREL_GL_ENTRY(void, glLightfv, (GLenum light, GLenum name, const GLfloat* values),
                (light, name, values))
KAVREL_GL_ENTRY(void, glLightModeli, (GLenum name, GLint value), (name, value))
KAVREL_GL_ENTRY(void, glLightModelfv, (GLenum name, const GLfloat* values), (name, values))
KAVREL_GL_ENTRY(void, glColorMaterial, (GLenum face, GLenum mode), (face, mode))
KAVREL_GL_ENTRY(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height),
                (x, y, width, height))

const SOffscreenEntries* OffscreenEntries()
{
    static const SOffscreenEntries entries = [] {
        SOffscreenEntries found{};
        if (void* const library = GLLibrary()) {
            found.createContext = reinterpret_cast<decltype(found.createContext)>(
                dlsym(library, "OSMesaCreateContextExt"));
            found.makeCurrent =
                reinterpret_cast<decltype(found.makeCurrent)>(dlsym(library, "OSMesaMakeCurrent"));
            found.destroyContext = reinterpret_cast<decltype(found.destroyContext)>(
                dlsym(library, "OSMesaDestroyContext"));
            found.currentContext = reinterpret_cast<decltype(found.currentContext)>(
                dlsym(library, "OSMesaGetCurrentContext"));
        }
        return found;
    }();
    const bool complete = entries.createContext && entries.makeCurrent && entries.destroyContext &&
                          entries.currentContext;
    return complete ? &entries : nullptr;
}

const SGLUTessEntries* GLUTessEntries()
{
    static const SGLUTessEntries entries = [] {
        SGLUTessEntries found{};
        // After the GL library, so that what the GLU library asks of GL
        // resolves to the library the contexts are made in.
        if (!GLLibrary())
            return found;
        void* const library = dlopen(kGLULibrary, RTLD_NOW | RTLD_GLOBAL);
        if (!library)
            return found;
        const auto bind = [library](auto& entry, const char* name) {
            entry =
                reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(library, name));
        };
        bind(found.newTess, "gluNewTess");
        bind(found.deleteTess, "gluDeleteTess");
        bind(found.tessCallback, "gluTessCallback");
        bind(found.tessProperty, "gluTessProperty");
        bind(found.tessNormal, "gluTessNormal");
        bind(found.beginPolygon, "gluTessBeginPolygon");
        bind(found.beginContour, "gluTessBeginContour");
        bind(found.vertex, "gluTessVertex");
        bind(found.endContour, "gluTessEndContour");
        bind(found.endPolygon, "gluTessEndPolygon");
        return found;
    }();
    const bool complete = entries.newTess && entries.deleteTess && entries.tessCallback &&
                          entries.tessProperty && entries.tessNormal && entries.beginPolygon &&
                          entries.beginContour && entries.vertex && entries.endContour &&
                          entries.endPolygon;
    return complete ? &entries : nullptr;
}
