/*
 * Keeps track of the current application object and of one process-wide set of GL context
 * attributes.
 */
#include "engine/director/Application.h"

namespace engine {

namespace {
Application* current = nullptr;
GLContextAttrs contextAttrs;
}  // namespace

Application::Application() { current = this; }

Application::~Application() {
    // The check keeps the destruction of an older object from clearing a newer one that took its
    // place.
    if (current == this) current = nullptr;
}

Application* Application::getInstance() { return current; }

void Application::setGLContextAttrs(const GLContextAttrs& attrs) { contextAttrs = attrs; }
GLContextAttrs Application::getGLContextAttrs() { return contextAttrs; }

}  // namespace engine
