import './styles.css';
import { startShell } from './startShell';

startShell(window, document.getElementById('root')!);
